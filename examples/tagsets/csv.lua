-- The CSV tagset: writes each table of the output to a file of its own,
-- NAME.csv after the table's name, one line per row and one field per
-- cell.  A field that holds a comma, a quote or a line break is quoted,
-- its quotes doubled.  Everything outside tables is left out.

csv = {streams = {}}

function attach_stream(kind, stream)
  csv.streams[kind] = xob.bind(stream)
end

function detach_stream(kind)
  csv.streams[kind] = nil
end

local function write(text)
  local body = assert(csv.streams.body, "no body stream is attached")
  assert(body:write(text))
end

local function field(value)
  local text = value == nil and "" or tostring(value)
  if text:find('[,"\r\n]') then
    text = '"' .. text:gsub('"', '""') .. '"'
  end
  return text
end

local handlers = {}

function handlers.table(tagset, event)
  if event.state == "start" then
    local name = event.name or "table"
    assert(xob.qel_server():new_output_file{path = name .. ".csv"})
  end
end

function handlers.row(tagset, event)
  if event.state == "start" then
    tagset.cells = {}
  elseif event.state == "end" and tagset.cells then
    write(table.concat(tagset.cells, ",") .. "\n")
    tagset.cells = nil
  end
end

local function cell(tagset, event)
  if tagset.cells then
    local column = event.colstart or #tagset.cells + 1
    for missing = #tagset.cells + 1, column - 1 do
      tagset.cells[missing] = ""
    end
    tagset.cells[column] = field(event.value)
  end
end

handlers.header = cell
handlers.data = cell

function do_event(tagset, event)
  local handler = handlers[event.event_name]
  if handler then handler(tagset, event) end
end
