-- Values escaped for attributes and elements, and texts XML cannot hold.
local parser = xmlparser.create({})
local value = 'Tom & "Jerry" <\'cats\'>\tand\r\nmice'
print(parser:escapeattrvalue(value))
print(parser:escapeattrvalue(value, "'"))
print(parser:escapeattrvalue(value, ''))
print(parser:escapeelemvalue(value))
print(parser:escapeelemvalue(value, true))
print(parser:escapeelemvalue('bell \7'), parser:escapeattrvalue('\255 is not UTF-8'))

-- What was escaped reads back as it was.
local read
local check = xmlparser.create({elem_start = function(p, name, attributes) read = attributes.v end})
check:parse('<e v="' .. parser:escapeattrvalue(value) .. '"/>')
print(read == value)
parser:close()
check:close()
