-- Copies the file of fileref IN to copy.bin in 65,536-byte 'b' records.
local i = assert(vekxx.new("IN"):open("r", "b", 65536))
local o = assert(vekxx.assign("copy.bin"):open("w", "b", 65536))
while true do
  local s = i:read(65536)
  if not s then break end
  o:write(s)
end
i:close()
o:close()
