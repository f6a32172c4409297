-- calls.lua without its format calls: the loop and the arguments alone.
local n = tonumber((...).n) or 1000000
local comma = vekf.newformat("COMMA12.2")
local date9 = vekf.newformat("DATE9.")
local ymd = vekf.newinformat("YYMMDD10.")
local a, b, c
for i = 1, n do
  a = i * 1.5
  b = i % 40000
  c = "2024-02-29"
end
print(n, a, b, c)
