// replaced by the convolution code
