-- Opens a session and saves it, as a user who reopens a project and saves it does: Ardour sets each
-- plug-in's stored state on opening and asks each plug-in for its state again on saving. The folder
-- and name come from the environment (CHECK_SESSION_DIR, CHECK_SESSION_NAME); the Dummy backend runs
-- it without a sound card.
local dir = os.getenv ("CHECK_SESSION_DIR")
local name = os.getenv ("CHECK_SESSION_NAME")
AudioEngine:set_backend ("None (Dummy)", "", "")
local session = load_session (dir, name)
assert (session, "the session could not be opened")
-- Saved under its own name: the file read back is the one Ardour wrote now.
session:save_state ("", false, false, false, false, false)
close_session ()
print ("session saved again")
