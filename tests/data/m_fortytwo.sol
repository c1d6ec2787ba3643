objective value: 42
b 1
