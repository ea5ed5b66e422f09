#pragma once

// The vitality process the simulated studies with failing tags share (r 0.0263, s 0.0441,
// k 0.0086, u 0.0381: a mean tag life of about 31 days).

// The tag life in days at which the process's survival function falls to 1 - p.
double vitalityTagLife(double p);
