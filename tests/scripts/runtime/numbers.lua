-- Numbers and text through the host's conversions and formatter; byte order.
print(1 / 3, 0.1, 2 ^ 53, 10 / 2, -0.5)
print(tonumber("0x10"), tonumber(" 12 "), tonumber("1e2"), tonumber("z"))
print(string.format("%5.2f|%-3d|%x|%s|%c|%g", 3.14159, 7, 255, "a", 66, 0.1))
print(tostring(print):match("^function: ") ~= nil)
print("a" < "B", "B" < "a", ("abc"):upper(), ("ABC"):lower())
