-- Removes the folder tree "tree" of the output folder.
assert(vekxx.rmdir("tree"))
