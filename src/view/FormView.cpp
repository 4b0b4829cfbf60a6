#include "view/FormView.h"
