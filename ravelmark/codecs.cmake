# The outside codec libraries, gathered behind one interface target.
add_library(outside_codecs INTERFACE)
