-- Case mapping, classes and names under the session's character set.
print(("ab\233"):upper(), ("AB\201"):lower())
print(("x\233y"):match("%a+"), ("\201\233"):match("%u"), ("\233"):match("%A"))
local chunk, message = loadstring("local \233t\233 = 5 return \233t\233", "=names")
print(chunk and chunk() or message)
