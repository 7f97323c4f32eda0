-- One session cycle as a user runs it, with one plug-in: insert it on the track that plays the
-- known input, set it, export, save, reopen, export, close. Driven by scripts/ardour-cycles.sh,
-- which says what to load through the environment:
--   NIMBREL_ARDOUR_SESSION_DIR, NIMBREL_ARDOUR_SESSION_NAME  a copy of the base session
--   NIMBREL_ARDOUR_PLUGIN_TYPE  LV2, VST3 or none;  NIMBREL_ARDOUR_PLUGIN  its URI or name
--   NIMBREL_ARDOUR_PRESET       a preset of the plug-in's to load as it is inserted (may be empty)
--   NIMBREL_ARDOUR_PARAMS       "index=value ..." control values set after inserting
--   NIMBREL_ARDOUR_EXPORT_PRESET, NIMBREL_ARDOUR_EXPORT_DIR, NIMBREL_ARDOUR_PERIOD
local function setting (name)
	local value = os.getenv (name)
	assert (value, name .. " must be set")
	return value
end
local dir, name = setting ("NIMBREL_ARDOUR_SESSION_DIR"), setting ("NIMBREL_ARDOUR_SESSION_NAME")
local kind, id = setting ("NIMBREL_ARDOUR_PLUGIN_TYPE"), setting ("NIMBREL_ARDOUR_PLUGIN")
local preset, params = os.getenv ("NIMBREL_ARDOUR_PRESET") or "", os.getenv ("NIMBREL_ARDOUR_PARAMS") or ""
local exportPreset, exportDir = setting ("NIMBREL_ARDOUR_EXPORT_PRESET"), setting ("NIMBREL_ARDOUR_EXPORT_DIR")

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_buffer_size (tonumber (os.getenv ("NIMBREL_ARDOUR_PERIOD") or "64"))

-- Ardour objects a script still holds when its session closes are freed later, by Lua's garbage
-- collector, in the middle of the session's teardown or after it (an export job left to the
-- collector corrupts the heap inside Session::destroy). Every object lives in a function of its
-- own, and is collected before the session closes.
local function close ()
	collectgarbage ()
	collectgarbage ()
	close_session ()
end

local function export (session, label)
	local job = session:simple_export ()
	assert (job:set_preset (exportPreset), "the export preset is missing")
	job:set_folder (exportDir)
	job:set_name (label)
	assert (job:run_export (), "export " .. label .. " failed")
	print ("exported " .. label)
end

-- "none" runs the same cycle without a plug-in: what Ardour does on its own.
local function insert (session)
	local track = session:route_by_name ("input")
	assert (not track:isnil (), "the session has no input track")
	if kind == "none" then
		return
	end
	local types = { LV2 = ARDOUR.PluginType.LV2, VST3 = ARDOUR.PluginType.VST3 }
	local plugin = ARDOUR.LuaAPI.new_plugin (session, id, types[kind], preset)
	assert (not plugin:isnil (), "no " .. kind .. " plug-in " .. id)
	assert (track:add_processor_by_index (plugin, 0, nil, true) == 0, "the plug-in was not inserted")
	for index, value in params:gmatch ("(%d+)=([-%d.]+)") do
		assert (ARDOUR.LuaAPI.set_processor_param (plugin, tonumber (index), tonumber (value)),
		        "parameter " .. index .. " was not set")
	end
	print ("inserted and set " .. id)
end

local session = load_session (dir, name)
assert (session, "the session did not load")
insert (session)
export (session, "first")
session:save_state ("", false, false, false, false, false)
close ()

session = load_session (dir, name)
assert (session, "the saved session did not reopen")
export (session, "reopened")
close ()
print ("cycle done")
