-- The dispatch benchmark's baseline: builds the event tables that the
-- generated event file describes, as a Lua programmer would, and calls the
-- tally tagset's do_event directly, as many times, from plain Lua.
--   vekhost run --scripts bench/tagsets tally_baseline events=N
-- The dispatch is handed its texts and formats no number, so neither does
-- the loop: the texts "cell I" are joined from pieces made beforehand.
local options = ...
local n = options.events or 1000
require "tally"
local states = {"finish", "start"}
local names = {"row", "data", "data", "data"}
local plain, padded = {}, {}
for j = 0, 999 do
  plain[j] = tostring(j)
  padded[j] = string.format("%03d", j)
end
local i = 0
for high = 0, math.floor(n / 1000) do
  local head = high == 0 and "cell " or "cell " .. high
  local tail = high == 0 and plain or padded
  for j = high == 0 and 1 or 0, math.min(999, n - high * 1000) do
    i = i + 1
    local k = i % 4 + 1
    local value
    if k > 1 then value = head .. tail[j] end
    do_event(tally, {event_name = names[k], state = states[i % 2 + 1], row = i, name = "t1",
                     value = value})
  end
end
print(tally.events .. " events")
