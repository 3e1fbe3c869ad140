/*
 * Codes bytes with an adaptive bit tree; encoder and decoder must start from equally initialised
 * models.
 */
#include "vecrc.h"

static const int kShift = 4;

void vrc_model0_init(vrc_model0 *m) {
  for (int i = 0; i < 256; i++) m->tree[i] = sti::kHalf;
}
void vrc_encode0(sti::acenc *e, vrc_model0 *m, int sym) { sti::acbyte(e, m->tree, sym & 0xFF, kShift); }
int vrc_decode0(sti::acdec *d, vrc_model0 *m) { return sti::acdbyte(d, m->tree, kShift); }
