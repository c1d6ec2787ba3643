Maximize
 obj: 12 a + 17 b + 9 c + 21 d + 14 e + 11 f
Subject To
 s: a + f >= 1
 r1: 7 a + 11 b + 5 c + 13 d + 9 e + 6 f <= 41
 r2: 4 a + 3 b + 8 c + 6 d + 7 e + 5 f <= 29
 r3: 3 a + 9 b + 4 c + 2 d + 6 e + 8 f <= 31
Bounds
 0 <= a <= 5
 0 <= b <= 5
 0 <= c <= 5
 0 <= d <= 5
 0 <= e <= 5
 0 <= f <= 5
General
 a b c d e f
End
