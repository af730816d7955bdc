// zirconia: starts the emulated PC with the viewer on it, in a window or
// headless. (Skeleton: the front-end helper completes it.)
int main() { return 0; }
