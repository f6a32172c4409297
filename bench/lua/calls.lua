-- Function calls: recursion, closures and method calls.
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
local counter = { n = 0 }
function counter:add(k) self.n = self.n + k end
local r = fib(30)
for i = 1, 3000000 do counter:add(i % 3) end
print(r .. " " .. counter.n)
