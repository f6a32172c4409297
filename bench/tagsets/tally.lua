-- A tagset that only looks at each event: it counts events by name and
-- sums the lengths of the texts it is given.  The dispatch benchmark runs it
-- under vekhost tagset; bench/tagsets/tally_baseline.lua calls the same
-- do_event from plain Lua.
tally = {events = 0, by_name = {}, text = 0}

function attach_stream(kind, stream) end

function do_event(tagset, event)
  tagset.events = tagset.events + 1
  local name = event.event_name
  tagset.by_name[name] = (tagset.by_name[name] or 0) + 1
  if event.value then tagset.text = tagset.text + #tostring(event.value) end
  if event.name then tagset.text = tagset.text + #event.name end
end
