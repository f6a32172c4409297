-- N rounds of three format calls: COMMA12.2, DATE9. and the informat
-- YYMMDD10.  loop.lua is the same loop without the calls.
local n = tonumber((...).n) or 1000000
local comma = vekf.newformat("COMMA12.2")
local date9 = vekf.newformat("DATE9.")
local ymd = vekf.newinformat("YYMMDD10.")
local a, b, c
for i = 1, n do
  a = comma(i * 1.5)
  b = date9(i % 40000)
  c = ymd("2024-02-29")
end
print(n, a, b, c)
