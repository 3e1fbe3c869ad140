#pragma once
// Selectors of the VexaANX block encoder and decoder for an instruction-set level.
void anscset(int level);
void ansdset(int level);
