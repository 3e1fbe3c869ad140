#pragma once
// Packs the operands (with recursive set, every regular file below them) into
// one multiple-blocks file at outpath.
void bebuild(char **operands, int count, int recursive, const char *outpath);
