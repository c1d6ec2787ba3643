Minimize
 obj: x + y
Subject To
 s0: x + y = 1
 two: x + y >= 2
Binary
 x y
End
