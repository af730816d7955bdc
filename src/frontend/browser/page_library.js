// The page side of page_bridge.h, linked into the program's JavaScript.
// Each function hands over to the page script's object (page.js), which
// owns the canvas, the input queue and the dropped files.
mergeInto(LibraryManager.library, {
  zc_page_sleep: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.zcPage.sleep(milliseconds, wakeUp);
    });
  },
  zc_page_next_input: function () {
    return Module.zcPage.nextInput();
  },
  zc_page_take_directory: function (buffer, size) {
    var path = Module.zcPage.takeDirectory();
    if (!path) return 0;
    var length = lengthBytesUTF8(path);
    if (length >= size) return length;
    stringToUTF8(path, buffer, size);
    return length;
  },
  zc_page_area: function (width, height) {
    var area = Module.zcPage.area();
    HEAP32[width >> 2] = area.width;
    HEAP32[height >> 2] = area.height;
  },
  zc_page_show: function (rgba, width, height, boxX, boxY, boxWidth, boxHeight, lineFactor,
                          widening) {
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    Module.zcPage.show(pixels, width, height,
                       { x: boxX, y: boxY, width: boxWidth, height: boxHeight },
                       lineFactor, widening);
  },
  zc_page_set_title: function (title) {
    Module.zcPage.setTitle(UTF8ToString(title));
  },
  zc_page_log_frame: function (frame, begin, end, changed) {
    Module.zcPage.logFrame(frame, begin, end, changed !== 0);
  },
  zc_page_waiting_for_key: function (when) {
    Module.zcPage.waitingForKey(when);
  },
  zc_page_register_key: function (domCode, hostKey) {
    Module.zcPage.registerKey(UTF8ToString(domCode), hostKey);
  },
  zc_page_run_ended: function (exitCode) {
    Module.zcPage.runEnded(exitCode);
  },
});
