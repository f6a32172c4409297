-- The HTML tagset: writes the document as one HTML page to the body
-- stream.  The title, tables and notes become h1, table and p elements;
-- each element's output-style attributes become its inline style.

html = {streams = {}}

function attach_stream(kind, stream)
  html.streams[kind] = xob.bind(stream)
end

function detach_stream(kind)
  html.streams[kind] = nil
end

local function write(...)
  local body = assert(html.streams.body, "no body stream is attached")
  assert(body:write(table.concat({...})))
end

local entities = {["&"] = "&amp;", ["<"] = "&lt;", [">"] = "&gt;", ['"'] = "&quot;"}

local function escape(value)
  return (tostring(value):gsub('[&<>"]', entities))
end

-- Output-style attributes and the style properties they become, in the
-- order in which they are written.
local properties = {
  {"font_face", "font-family"},
  {"font_size", "font-size"},
  {"font_weight", "font-weight"},
  {"font_style", "font-style"},
  {"foreground", "color"},
  {"background", "background-color"},
  {"just", "text-align"},
  {"vjust", "vertical-align"},
  {"border_collapse", "border-collapse"},
}

local function style_of(event)
  local parts = {}
  for _, p in ipairs(properties) do
    local value = event[p[1]]
    if value ~= nil then parts[#parts + 1] = p[2] .. ": " .. tostring(value) end
  end
  if event.border_width then
    parts[#parts + 1] = "border: " .. event.border_width .. " " ..
        (event.border_style or "solid") .. " " .. (event.border_color or "currentColor")
  end
  if #parts == 0 then return "" end
  return ' style="' .. escape(table.concat(parts, "; ")) .. '"'
end

local handlers = {}

function handlers.doc(tagset, event)
  if event.state == "start" then
    write('<!DOCTYPE html>\n<html lang="en">\n<head>\n')
    write('<meta charset="', escape(event.encoding or "utf-8"), '">\n')
    write("<title>", escape(event.title or ""), "</title>\n</head>\n")
    write("<body", style_of(event), ">\n")
  elseif event.state == "end" then
    write("</body>\n</html>\n")
  end
end

function handlers.system_title(tagset, event)
  write("<h1", style_of(event), ">", escape(event.value or ""), "</h1>\n")
end

function handlers.table(tagset, event)
  if event.state == "start" then
    write("<table", style_of(event), ">\n")
  elseif event.state == "end" then
    write("</table>\n")
  end
end

function handlers.row(tagset, event)
  if event.state == "start" then
    write("<tr>\n")
  elseif event.state == "end" then
    write("</tr>\n")
  end
end

function handlers.header(tagset, event)
  write("<th", style_of(event), ">", escape(event.value or ""), "</th>\n")
end

function handlers.data(tagset, event)
  write("<td", style_of(event), ">", escape(event.value or ""), "</td>\n")
end

function handlers.note(tagset, event)
  write("<p", style_of(event), ">", escape(event.value or ""), "</p>\n")
end

function do_event(tagset, event)
  local handler = handlers[event.event_name]
  if handler then handler(tagset, event) end
end
