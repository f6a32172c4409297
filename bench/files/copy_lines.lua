-- Copies the text file of fileref IN to copy.txt line by line.
local i = assert(vekxx.new("IN"):open("r", "n"))
local o = assert(vekxx.assign("copy.txt"):open("w", "n"))
for line in i:lines() do o:write(line) end
i:close()
o:close()
