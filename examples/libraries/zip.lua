-- Zip archives: one written entry by entry (deflated and stored, with a
-- comment and a time), listed in archive order and found by name, then
-- extracted.  The archive and what is extracted live in the session's
-- temporary folder.
local ref = vekxx.assign(nil, 'ZIPDEMO')           -- a new temporary file
local w = assert(vekzip.open('ZIPDEMO'))
local when = '2024-05-06T07:08:10'
local e = assert(w:open('notes/', {modified = when}))
e = assert(w:open('notes/hello.txt', {comment = 'a greeting', modified = when}))
assert(w:write('Hello from a zip archive.'))
assert(e:close())
assert(w:open('numbers.txt', {method = 'stored', modified = when}))
for i = 1, 5 do assert(w:write(i .. '\n')) end
assert(w:close())

print('In archive order:')
local z = assert(vekunzip.open('ZIPDEMO'))
for entry in z:entries() do
  while z:read() do end                             -- read through the data
  local i = entry:info()
  print(string.format('  %-16s %-8s %2d bytes  %s', tostring(entry), i.method, i.size, i.modified))
end
z:close()

print('By name:')
local d = assert(vekunzip.opendir('ZIPDEMO'))
local hello = assert(d:entry('notes/hello.txt'))
assert(hello:open())
print('  ' .. tostring(hello) .. ' (' .. hello:info().comment .. '): ' .. d:read())
print('  missing.txt: ' .. tostring(d:entry('missing.txt')))

print('Extracted:')
local folder = vekxx.split(tostring(d))
local target = vekxx.mkdir('unzipped', folder)
for entry in d:readdir() do
  assert(entry:open())
  assert(d:extract_entry(entry, target))
end
d:close()
local numbers = {}
for line in vekxx.assign(target .. '/numbers.txt'):open('r'):lines() do numbers[#numbers + 1] = line end
print('  numbers.txt holds ' .. table.concat(numbers, ' '))
ref:deassign()
