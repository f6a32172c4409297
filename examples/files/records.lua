-- Record formats: the same records written as lines, fixed records
-- (padded with blanks, or with zero bytes for "fb"), lines with carriage
-- control and raw bytes, each read back and shown with its bytes on disk.
-- The files live in the session's temporary folder.
local function shown(bytes)
  return '"' .. bytes:gsub("\n", "\\n"):gsub("%z", "\\0") .. '"'
end

local function show(recfm, lrecl, records)
  local f = vekxx.assign()                  -- a new temporary file
  local w = assert(f:open("w", recfm, lrecl))
  for _, r in ipairs(records) do assert(w:write(r[1], r[2])) end
  w:close()
  local raw = f:open("r", "b"):read(100)
  print(string.format("%-3s %-2d on disk: %s", recfm, lrecl, shown(raw)))
  local r = f:open("r", recfm, lrecl)
  for record, cc in r:lines() do
    print("    read " .. shown(record) .. (cc and " cc '" .. cc .. "'" or ""))
  end
  r:close()
  f:deassign()
end

show("n", 0, {{"first"}, {""}, {"third"}})
show("f", 6, {{"abc"}, {"too long"}})
show("fb", 4, {{"ab"}})
show("p", 0, {{"title", "1"}, {"body"}, {"overprint", "+"}})
show("b", 0, {{"no\n"}, {"records"}})
