-- Lists the folder of fileref DIR as find -printf '%f %s %y\n' would,
-- written to listing.txt.
local d = assert(vekxx.new("DIR"):opendir())
local o = assert(vekxx.assign("listing.txt"):open("w", "n"))
for e in d:read() do
  o:write(e.name .. " " .. string.format("%d", e.filesize) .. " " .. (e.type == "file" and "f" or "d"))
end
o:close()
d:close()
