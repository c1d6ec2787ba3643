\ the first copy takes z at cost -1e12 and leaves s uncovered: the step makes the multiplier of s about 1e12,
\ and from then on the value 5 (x = 1) is the difference of two sums of about 1e12, whose rounding error is
\ large against it; y stays too dear to take
Minimize
 obj: 5 x + 3000000000000 y - 1000000000000 z
Subject To
 s: x + y >= 1
 k: x + z <= 1
Binary
 x y z
End
