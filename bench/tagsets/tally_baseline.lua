-- The dispatch benchmark's baseline: builds the event tables that the
-- generated event file describes and calls the tally tagset's do_event
-- directly, as many times, from plain Lua.
--   vekhost run --scripts bench/tagsets tally_baseline events=N
local options = ...
local n = options.events or 1000
require "tally"
local states = {"start", "finish"}
local names = {"row", "data", "data", "data"}
for i = 1, n do
  local k = i % 4 + 1
  local event = {event_name = names[k], state = states[i % 2 + 1], row = i, name = "t1"}
  if k > 1 then event.value = "cell " .. i end
  do_event(tally, event)
end
print(tally.events .. " events")
