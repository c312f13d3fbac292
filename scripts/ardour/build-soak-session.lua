-- Builds the export soak's session in the headless Lua interpreter: a stereo bass track and a
-- mono kick track on the master bus, and, when PLUGIN names a VST3, that plug-in on the bass track
-- with the kick sent (pre-fader) into its sidechain input. The audio is placed afterwards by
-- add-regions.py: the interpreter has no import call.
--
-- Environment: SESSION_DIR (created; its last folder is the session's name), PLUGIN (a VST3 name
-- Ardour knows, or empty for none), PARAMETERS ("index=normalised,..." set on the plug-in).

AudioEngine:set_backend ("None (Dummy)", "", "")
local dir = os.getenv ("SESSION_DIR")
local name = dir:match ("([^/]+)/*$")
assert (create_session (dir, name, 48000), "cannot create the session in " .. dir)

local outputs = Session:master_out ():n_inputs ():n_audio ()
local function track (trackName, inputs)
  local list = Session:new_audio_track (inputs, outputs, nil, 1, trackName, ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true)
  assert (list:size () == 1, "cannot add the track " .. trackName)
  return list:front ()
end
local bass = track ("Bass", 2)
local kick = track ("Kick", 1)

local pluginName = os.getenv ("PLUGIN") or ""
if pluginName ~= "" then
  local plugin = ARDOUR.LuaAPI.new_plugin (Session, pluginName, ARDOUR.PluginType.VST3, "")
  assert (not plugin:isnil (), "Ardour does not know the VST3 " .. pluginName)
  assert (bass:add_processor_by_index (plugin, 0, nil, true) == 0, "cannot insert the plug-in")

  local insert = plugin:to_plugininsert ()
  if not insert:has_sidechain () then
    bass:add_sidechain (plugin)
  end
  local send = ARDOUR.LuaAPI.new_send (Session, kick, kick:amp ())
  assert (not send:isnil (), "cannot add the kick's send")
  local from = send:to_send ():output ()
  local to = insert:sidechain_input ()
  for i = 0, to:n_ports ():n_audio () - 1 do
    from:nth (0):connect (to:nth (i):name ())
  end
  print ("sidechain: kick send into " .. to:n_ports ():n_audio () .. " sidechain inputs")

  for index, value in (os.getenv ("PARAMETERS") or ""):gmatch ("(%d+)=([%d.]+)") do
    ARDOUR.LuaAPI.set_processor_param (plugin, tonumber (index), tonumber (value))
  end
end

Session:save_state ("", false, false, false, false, false)
close_session ()
