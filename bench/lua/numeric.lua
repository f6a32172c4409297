-- Compute-bound: floating-point and integer arithmetic in loops.
local s, x = 0, 0.5
for i = 1, 20000000 do
  x = x * 1.0000001 + 0.25
  if x > 1e6 then x = x / 3 end
  s = s + (i % 7) * 2
end
print(s .. " " .. math.floor(x))
