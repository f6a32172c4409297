-- The random sequence of a new script object, and bad intervals.
local draws = {}
for i = 1, 5 do draws[i] = math.random(10) end
print(table.concat(draws, " "))
print(pcall(math.random, 0))
print(pcall(math.random, 3, 2))
print(pcall(math.random, 1, 2, 3))
math.randomseed(0)
print(math.random(), math.random(6), math.random(6))
