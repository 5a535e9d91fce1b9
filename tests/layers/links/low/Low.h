#pragma once

int lowest();
int reachUp();
// Declared here, defined only in the upper layer.
int climb();
