Preset for NIMBREL

BassCut: 0.5
Damper: 7
Delay: 0.6
Mix: 0.4
Power: 1 On
