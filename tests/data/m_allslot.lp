\ every row is a slot row: the copy keeps none
Minimize
 obj: 2 x + 3 y + z
Subject To
 s1: x + y >= 1
 s2: y + z = 1
Binary
 x y z
End
