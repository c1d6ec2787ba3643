\ two ways to fill both slot rows: b alone (42) or c alone (40)
Minimize
 obj: 10 a + 42 b + 40 c
Subject To
 s1: a + b + c = 1
 s2: b + c = 1
 g: a + b <= 1
Binary
 a b c
End
