-- A tagset that makes one host object per event through xob.new_inst and
-- drops it: the objects end when the collector takes their userdata, so
-- the memory of a run stays flat however many events it sees.
xob_new_inst = {made = 0}

function attach_stream(kind, stream) end

function do_event(tagset, event)
  local list = xob.new_inst('collection.list')
  list:insert(event.event_name)
  tagset.made = tagset.made + 1
end
