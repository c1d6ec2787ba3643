\ slot rows s (a b c) and t (d e) and u (f g); quotients: a 3, b 1.5, c 2, d -4, e 1, f and g none
Minimize
 obj: 3 a + 3 b + 2 c - 4 d + 1 e + 1 f + 1 g
Subject To
 s: a + b + c = 1
 t: d + e = 1
 u: f + g = 1
 g1: a + b <= 1
 g2: b + c <= 1
 g3: d + e <= 1
 two: a + d >= 2
Bounds
 0 <= a <= 1
 0 <= b <= 1
 0 <= c <= 1
 0 <= d <= 1
 0 <= e <= 1
 0 <= f <= 1
 0 <= g <= 1
SOS
 sos: S1:: a:1 b:2
End
