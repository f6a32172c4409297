-- Table building: arrays, hashes and reads back.
local total = 0
for round = 1, 20 do
  local t = {}
  for i = 1, 100000 do t[i] = i end
  local h = {}
  for i = 1, 50000 do h["k" .. (i % 5000)] = i end
  for i = 1, #t do total = total + t[i] end
  for _, v in pairs(h) do total = total + v end
end
print(total)
