// The track tests' shared fixtures, compiled into this test program too.
#include "../tracks/TrackTestSupport.cpp"
