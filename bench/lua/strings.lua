-- String building: concatenation, table.concat, sub and find.
local n = 0
for round = 1, 40 do
  local parts = {}
  for i = 1, 20000 do parts[#parts + 1] = "item" .. i end
  local s = table.concat(parts, ",")
  n = n + #s
  for i = 1, 2000 do
    local a = s:sub(i, i + 10)
    if a:find("9", 1, true) then n = n + 1 end
  end
end
print(n)
