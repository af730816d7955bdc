// (Skeleton: the front-end helper completes it.)
