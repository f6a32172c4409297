-- guards.lua: what a script meets where it would take the host down.
--
--   vekhost run examples/guards.lua
--
-- Each of these ends in an error that says why, and the script goes on.
local function try(what, f, ...)
  local ok, message = pcall(f, ...)
  print(what .. ": " .. tostring(message))
end

try("a pattern too deep for the matcher",
    string.find, ("a"):rep(100000), ("a?"):rep(100000))
try("source nested too deep",
    function()
      local chunk, message = loadstring(("("):rep(10000) .. "1" .. (")"):rep(10000), "=nested")
      error(message, 0)
    end)
try("a chain of __index tables",
    function()
      local t = {}
      for i = 1, 1000 do t = setmetatable({}, {__index = t}) end
      return t.missing
    end)
try("a __tostring that converts itself",
    function()
      local mt = {}
      mt.__tostring = function(v) return tostring(setmetatable({}, mt)) end
      return tostring(setmetatable({}, mt))
    end)
try("a module name too long", require, ("m"):rep(70000))
try("the script object replaced",
    function()
      _G["vek.lua.obj"] = debug.getregistry()["vek.lua.xob.clsman"]
      return require("anything")
    end)
