-- print and debug.debug: one log line per print.
print("a", 1)
print(nil, true)
print()
print("\tx", "y")
print("\nx")
print("a\0b")
debug.debug()
print("after the prompt")
