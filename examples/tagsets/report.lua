-- The report tagset: a plain-text report that uses every method the output
-- layer and the tagset offer each other.  The output layer hands it the
-- options to merge, the BY variables, streams to push and detach, event
-- objects and attribute queries; from do_event it calls back into the
-- tagset itself (xob.bind of the global "vek.lua.obj") to trigger events,
-- to run a function under a pushed style, to ask for the current style and
-- for a file of its own.

report = {streams = {}, pushed = {}, options = {}, by = {}, rows = 0, total = 0}

local me = xob.bind(_G["vek.lua.obj"])

function attach_stream(kind, stream)
  report.streams[kind] = xob.bind(stream)
end

-- A pushed stream takes the text until it is detached.
function push_stream(kind)
  report.pushed[#report.pushed + 1] = kind
end

function detach_stream(kind)
  for i = #report.pushed, 1, -1 do
    if report.pushed[i] == kind then table.remove(report.pushed, i) end
  end
end

local function write(...)
  local kind = report.pushed[#report.pushed] or "body"
  local stream = assert(report.streams[kind], "no " .. kind .. " stream is attached")
  assert(stream:write(table.concat({...})))
end

local function sorted_pairs(t)
  local keys = {}
  for k in pairs(t) do keys[#keys + 1] = k end
  table.sort(keys)
  local i = 0
  return function()
    i = i + 1
    return keys[i], t[keys[i]]
  end
end

function merge_options(tagset, options)
  for name, value in pairs(options) do tagset.options[name] = value end
end

function set_byvars(tagset, by)
  tagset.by = by
end

-- The output layer asks the tagset and its event objects for attributes.
function get_attribute(tagset, name)
  if name == "rows" then return tagset.rows end
  if name == "total" then return tagset.total end
  return tagset.options[name]
end

local asked = {}
function get_event_attribute(tagset, event_name, name)
  asked[#asked + 1] = event_name .. "." .. name
  if name == "label" then return "Total of " .. tagset.by.region end
  if name == "asked" then return #asked end
end

local handlers = {}

function handlers.doc(tagset, event)
  if event.state == "start" then
    write((tagset.options.title_prefix or ""), event.title or "", "\n")
    for name, value in sorted_pairs(tagset.by) do write("  ", name, " = ", tostring(value), "\n") end
  else
    -- The body goes back to its first file, now written through the event
    -- output object, which the output layer gives the tagset as its body.
    assert(me:reset_body())
    write("(", tagset.rows, " rows)\n")
    assert(me:flush_output())
  end
end

function handlers.contents_entry(tagset, event)
  write("* ", event.value, "\n")
end

function handlers.table(tagset, event)
  if event.state == "start" then
    local answer = {["<out>style"] = ""}
    assert(me:current_style(answer))
    write("[", event.name, ", written in ", answer["<out>style"], "]\n")
  else
    -- A trigger runs do_event again for the same event under another name.
    assert(me:trigger("table_total", "end", {style = "footer"}))
  end
end

function handlers.table_total(tagset, event)
  write("  total ", tagset.total, " (", event.source, ", state ", event.state,
        ", ", event.just, ")\n")
end

function handlers.data(tagset, event)
  if type(event.value) == "number" then
    tagset.rows = tagset.rows + 1
    tagset.total = tagset.total + event.value
  end
  -- The cell is written under the note style: the function sees the
  -- event with that style's options laid over the event's own.
  assert(me:with_style("note", false, function(styled, mark)
    write("  ", tostring(styled.value), " (", styled.just or "-", ", ", styled.font_style, ")",
          mark, "\n")
  end, tagset.options.show_marks == "yes" and " *" or ""))
end

-- A file of its own: the output layer gives the tagset its stream (as
-- kind data), which is closed once written.
function handlers.summary(tagset, event)
  assert(me:tagset_new_output_file("summary.txt", {stream_kind = "data", content_type = "text/plain"}))
  assert(tagset.streams.data:write("rows " .. tagset.rows .. ", total " .. tagset.total .. "\n"))
  assert(me:close_output_file{stream_kind = "data"})
end

function do_event(tagset, event)
  local handler = handlers[event.event_name]
  if handler then handler(tagset, event) end
end
