-- The images tagset: for each graph picture it is given (the event
-- "image"), writes a figure to the body stream, an <img> with the
-- picture's URL, alternative text and size, and the picture's type as
-- its caption.  Every other event is left out.

images = {count = 0}

function attach_stream(kind, stream)
  if kind == "body" then images.body = xob.bind(stream) end
end

function detach_stream(kind)
  if kind == "body" then images.body = nil end
end

local escapes = {["&"] = "&amp;", ["<"] = "&lt;", [">"] = "&gt;", ['"'] = "&quot;"}

local function attribute(value)
  return (tostring(value or ""):gsub('[&<>"]', escapes))
end

function do_event(tagset, event)
  if event.event_name ~= "image" then return end
  local body = assert(images.body, "no body stream is attached")
  images.count = images.count + 1
  assert(body:write(string.format(
      '<figure id="graph%d"><img src="%s" alt="%s" width="%d" height="%d">' ..
      '<figcaption>%s</figcaption></figure>\n',
      images.count, attribute(event.url), attribute(event.alt), event.width or 0,
      event.height or 0, attribute(event.type))))
end
