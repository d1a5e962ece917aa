/* A drag source for the tests: drops files on an X window by the XDND
 * protocol, as a file manager does, so that the program's own toolkit path
 * from the X messages to its drop events is what the test exercises.
 *
 *   xdnd_source WINDOW X Y FILE...
 *
 * WINDOW is the target's X id (decimal or 0x hex), X and Y a point on the
 * screen over it. Sends XdndEnter and XdndPosition, waits for XdndStatus,
 * sends XdndDrop, serves the selection as text/uri-list and waits for
 * XdndFinished. Exit status 0 when the target accepted and finished, 1 when
 * it refused the drop, 2 on a usage or protocol error, 3 on a timeout. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

static Display* display;
static Window source;
static Window target;
static Atom xdndAware, xdndEnter, xdndPosition, xdndStatus, xdndDrop, xdndFinished, xdndLeave, xdndSelection,
    xdndActionCopy, uriList;
static char* uris;

static void sendMessage(Atom type, long l1, long l2, long l3, long l4) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.display = display;
  e.xclient.window = target;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)source;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &e);
  XFlush(display);
}

/* Answers a request for the dragged data as the selection's owner. */
static void serveSelection(const XSelectionRequestEvent* request) {
  XEvent reply;
  memset(&reply, 0, sizeof reply);
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = request->display;
  reply.xselection.requestor = request->requestor;
  reply.xselection.selection = request->selection;
  reply.xselection.target = request->target;
  reply.xselection.time = request->time;
  reply.xselection.property = None;
  if (request->target == uriList) {
    XChangeProperty(display, request->requestor, request->property, uriList, 8, PropModeReplace,
                    (const unsigned char*)uris, (int)strlen(uris));
    reply.xselection.property = request->property;
  }
  XSendEvent(display, request->requestor, False, NoEventMask, &reply);
  XFlush(display);
}

/* Waits up to 10 seconds for a client message of `type`, serving the
 * selection meanwhile; 0 when it came (in *got), -1 on a timeout. */
static int waitFor(Atom type, XEvent* got) {
  int fd = ConnectionNumber(display);
  for (int tenths = 0; tenths < 100;) {
    while (XPending(display)) {
      XNextEvent(display, got);
      if (got->type == SelectionRequest) serveSelection(&got->xselectionrequest);
      if (got->type == ClientMessage && got->xclient.message_type == type) return 0;
    }
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(fd, &fds);
    struct timeval wait = {0, 100000};
    if (select(fd + 1, &fds, NULL, NULL, &wait) == 0) ++tenths;
  }
  return -1;
}

/* file:// URIs, each line ended by CR LF, with bytes outside the unreserved set escaped. */
static char* uriListOf(int count, char** files) {
  size_t size = 1;
  for (int i = 0; i < count; ++i) size += strlen("file://") + 3 * strlen(files[i]) + 2;
  char* out = malloc(size);
  char* p = out;
  for (int i = 0; i < count; ++i) {
    p += sprintf(p, "file://");
    for (const unsigned char* c = (const unsigned char*)files[i]; *c; ++c) {
      if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || strchr("/-_.~", *c))
        *p++ = (char)*c;
      else
        p += sprintf(p, "%%%02X", *c);
    }
    p += sprintf(p, "\r\n");
  }
  *p = 0;
  return out;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: xdnd_source WINDOW X Y FILE...\n");
    return 2;
  }
  display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "xdnd_source: no display\n");
    return 2;
  }
  target = (Window)strtoul(argv[1], NULL, 0);
  int x = atoi(argv[2]), y = atoi(argv[3]);
  uris = uriListOf(argc - 4, argv + 4);

  xdndAware = XInternAtom(display, "XdndAware", False);
  xdndEnter = XInternAtom(display, "XdndEnter", False);
  xdndPosition = XInternAtom(display, "XdndPosition", False);
  xdndStatus = XInternAtom(display, "XdndStatus", False);
  xdndDrop = XInternAtom(display, "XdndDrop", False);
  xdndFinished = XInternAtom(display, "XdndFinished", False);
  xdndLeave = XInternAtom(display, "XdndLeave", False);
  xdndSelection = XInternAtom(display, "XdndSelection", False);
  xdndActionCopy = XInternAtom(display, "XdndActionCopy", False);
  uriList = XInternAtom(display, "text/uri-list", False);

  /* The target must say it takes drops, and which protocol version it speaks. */
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* value = NULL;
  if (XGetWindowProperty(display, target, xdndAware, 0, 1, False, XA_ATOM, &type, &format, &items, &after, &value) !=
          Success ||
      items == 0) {
    fprintf(stderr, "xdnd_source: window 0x%lx is not XdndAware\n", (unsigned long)target);
    return 2;
  }
  long version = *(long*)value < 5 ? *(long*)value : 5;
  XFree(value);

  source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, xdndSelection, source, CurrentTime);

  XEvent got;
  sendMessage(xdndEnter, version << 24, (long)uriList, 0, 0);
  sendMessage(xdndPosition, 0, ((long)x << 16) | (y & 0xffff), CurrentTime, (long)xdndActionCopy);
  if (waitFor(xdndStatus, &got) != 0) {
    fprintf(stderr, "xdnd_source: no XdndStatus from the target\n");
    return 3;
  }
  if (!(got.xclient.data.l[1] & 1)) {
    sendMessage(xdndLeave, 0, 0, 0, 0);
    fprintf(stderr, "xdnd_source: the target refused the drop\n");
    return 1;
  }
  sendMessage(xdndDrop, 0, CurrentTime, 0, 0);
  if (waitFor(xdndFinished, &got) != 0) {
    fprintf(stderr, "xdnd_source: no XdndFinished from the target\n");
    return 3;
  }
  free(uris);
  XDestroyWindow(display, source);
  XCloseDisplay(display);
  return 0;
}
