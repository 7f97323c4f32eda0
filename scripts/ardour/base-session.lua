-- Makes the session every cycle starts from: a stereo track holding one region, recorded from the
-- dummy backend's inputs (scripts/ardour-cycles.sh then puts its own input into the take files,
-- so the region plays a signal known sample for sample).
local dir, name = os.getenv ("NIMBREL_ARDOUR_SESSION_DIR"), os.getenv ("NIMBREL_ARDOUR_SESSION_NAME")
local seconds = tonumber (os.getenv ("NIMBREL_ARDOUR_SECONDS") or "4")
assert (dir and name, "NIMBREL_ARDOUR_SESSION_DIR and NIMBREL_ARDOUR_SESSION_NAME must be set")

AudioEngine:set_backend ("None (Dummy)", "", "")
local session = create_session (dir, name, 48000)
assert (session, "the session could not be created")

-- The track lives in a function, so that Lua has collected it before the session closes.
local function record ()
	local track = session:new_audio_track (2, 2, nil, 1, "input", ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()
	track:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
	session:maybe_enable_record (false)
	session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	-- Recorded by the session's clock, not the wall clock: a loaded machine starts late.
	local waited = 0
	while (session:transport_sample () < seconds * session:nominal_sample_rate ()) and waited < 600 do
		ARDOUR.LuaAPI.usleep (100000)
		waited = waited + 0.1
end
session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
while session:transport_rolling () and waited < 600 do
	ARDOUR.LuaAPI.usleep (100000)
	waited = waited + 0.1
end
-- The take becomes a region once the butler has written it; disarming before that drops it.
while track:playlist ():n_regions () == 0 and waited < 600 do
	ARDOUR.LuaAPI.usleep (100000)
	waited = waited + 0.1
end
track:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
end

record ()
session:save_state ("", false, false, false, false, false)
collectgarbage ()
collectgarbage ()
close_session ()
print ("base session made")
