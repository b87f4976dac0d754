import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";

import { Highlighted } from "./Highlighted";

describe("a highlighted search result", () => {
  it("draws markup in the text and the query as text, marking only the literal query", () => {
    const html = renderToStaticMarkup(<Highlighted text={'Type <b>bold</b> or <img src=x onerror="alert(1)">'} query="<B>" />);
    expect(html).toBe('Type <mark>&lt;b&gt;</mark>bold&lt;/b&gt; or &lt;img src=x onerror=&quot;alert(1)&quot;&gt;');
  });
});
