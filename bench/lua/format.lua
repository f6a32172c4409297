-- Number-to-text and string.format dominated.
local n = 0
for i = 1, 300000 do
  local a = string.format("%5d|%-8s|%.3f|%x", i, "v", i / 7, i)
  local b = tostring(i / 3)
  n = n + #a + #b
end
print(n)
