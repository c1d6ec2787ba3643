\ good: g1 g2 g3 (<=); bad: e (=, lhs 1), ge (>=), eq2 (=, lhs 2), and an SOS row without left-hand side
Minimize
 obj: x + y + z
Subject To
 g1: x + y <= 1
 e: x + z = 1
 g2: y + z <= 1
 ge: x + y + z >= 1
 g3: x <= 1
 eq2: y + z = 2
Bounds
 0 <= x <= 1
 0 <= y <= 1
 0 <= z <= 1
SOS
 sos: S1:: x:1 y:2
End
