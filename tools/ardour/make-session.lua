-- Makes the export check's session: one stereo track holding the position noise, then Corvane (not
-- with CHECK_WITHOUT_CORVANE set non-empty: the noise alone, the input the others are measured against).
-- The folder and name come from the environment (CHECK_SESSION_DIR, CHECK_SESSION_NAME); the Dummy
-- backend runs it without a sound card.
local dir = os.getenv ("CHECK_SESSION_DIR")
local name = os.getenv ("CHECK_SESSION_NAME")
AudioEngine:set_backend ("None (Dummy)", "", "")
local session = create_session (dir, name, 44100)
assert (session, "the session could not be made")
local tracks = session:new_audio_track (2, 2, nil, 1, "Check", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tracks:front ()
local source = ARDOUR.LuaAPI.new_luaproc (session, "Corvane Check Position Noise")
assert (not source:isnil (), "the position noise script was not found")
track:add_processor_by_index (source, 0, nil, true)
local without = os.getenv ("CHECK_WITHOUT_CORVANE")
if without == nil or without == "" then
	local corvane = ARDOUR.LuaAPI.new_plugin (session, "Corvane", ARDOUR.PluginType.LXVST, "")
	assert (not corvane:isnil (), "Corvane was not found (LXVST_PATH, the scanner's cache)")
	track:add_processor_by_index (corvane, 1, nil, true)
end
session:save_state ("", false, false, false, false, false)
close_session ()
print ("session made")
