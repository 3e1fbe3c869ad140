#pragma once
// Stand-in for the vector_rc kit's order-0 model: one adaptive binary tree of
// 255 contexts per model, coded by the stand-in range coder.
#include <cstdint>

#include "engac.h"

struct vrc_model0 {
  uint16_t tree[256];
};

void vrc_model0_init(vrc_model0 *m);
void vrc_encode0(sti::acenc *e, vrc_model0 *m, int sym);
int vrc_decode0(sti::acdec *d, vrc_model0 *m);
